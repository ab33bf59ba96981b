// Every console command's answer, word for word, on the real game from its start-up scene: good and
// bad arguments and every refusal. Drivers outside the repository match these texts, so a change to
// any of them must be deliberate. One session runs the lines in order (later lines see earlier ones).
#include "app/console.h"

#include "tests/support/game_session.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

struct Exchange {
    std::string_view line;   // as typed
    std::string_view answer; // the whole answer line; @CONTENT@ stands for the content folder
};

// Captured from the console before it became a command table, and kept since.
constexpr Exchange kExchanges[] = {
        {R"~(scene)~", R"~({"ok":true,"value":"firstScene"})~"},
        {R"~(wait Menu 10)~", R"~({"ok":true,"value":1})~"},
        {R"~(wait Menu 10 0.02)~", R"~({"ok":true,"value":0})~"},
        {R"~(wait Nowhere 2)~", R"~({"ok":false,"error":"scene is still 'Menu' after 2 frames"})~"},
        {R"~(wait)~", R"~({"ok":false,"error":"missing scene name"})~"},
        {R"~(wait Menu)~", R"~({"ok":false,"error":"missing frame cap"})~"},
        {R"~(wait Menu x)~", R"~({"ok":false,"error":"frame cap must be a whole number"})~"},
        {R"~(wait Menu -1)~", R"~({"ok":false,"error":"frame cap must be from 0 to 1000000"})~"},
        {R"~(wait Menu 1000001)~", R"~({"ok":false,"error":"frame cap must be from 0 to 1000000"})~"},
        {R"~(wait Menu 5 2)~", R"~({"ok":false,"error":"DT must be from 0 to 1"})~"},
        {R"~(wait Menu 5 x)~", R"~({"ok":false,"error":"DT must be a number"})~"},
        {R"~(wait Menu 5 0.1 9)~", R"~({"ok":false,"error":"unexpected '9' at the end of the command"})~"},
        {R"~(help)~", R"~({"ok":true,"value":"seed N | load SCENE | scene | frames N [DT] | axis NAME VALUE | pointer down|up | key NAME | press OBJECT | text OBJECT VALUE | wait SCENE MAXFRAMES [DT] | get PATH | set PATH VALUE | call PATH [ARG] | spawn TEMPLATE [[X,Y,Z]] | destroy OBJECT | exists OBJECT | count TAG | list [TAG] | children OBJECT | with COMPONENT | kv get|gets|set|sets KEY [VALUE] | log | events | quit"})~"},
        {R"~(help me)~", R"~({"ok":true,"value":"seed N | load SCENE | scene | frames N [DT] | axis NAME VALUE | pointer down|up | key NAME | press OBJECT | text OBJECT VALUE | wait SCENE MAXFRAMES [DT] | get PATH | set PATH VALUE | call PATH [ARG] | spawn TEMPLATE [[X,Y,Z]] | destroy OBJECT | exists OBJECT | count TAG | list [TAG] | children OBJECT | with COMPONENT | kv get|gets|set|sets KEY [VALUE] | log | events | quit"})~"},
        {R"~(seed 7)~", R"~({"ok":true,"value":null})~"},
        {R"~(seed)~", R"~({"ok":false,"error":"missing seed"})~"},
        {R"~(seed -1)~", R"~({"ok":false,"error":"seed must be from 0 to 9223372036854775807"})~"},
        {R"~(seed x)~", R"~({"ok":false,"error":"seed must be a whole number"})~"},
        {R"~(seed 1 2)~", R"~({"ok":false,"error":"unexpected '2' at the end of the command"})~"},
        {R"~(scene extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(frames 2)~", R"~({"ok":true,"value":2})~"},
        {R"~(frames 0 0)~", R"~({"ok":true,"value":0})~"},
        {R"~(frames)~", R"~({"ok":false,"error":"missing frame count"})~"},
        {R"~(frames x)~", R"~({"ok":false,"error":"frame count must be a whole number"})~"},
        {R"~(frames 1e3)~", R"~({"ok":false,"error":"frame count must be a whole number"})~"},
        {R"~(frames -1)~", R"~({"ok":false,"error":"frame count must be from 0 to 1000000"})~"},
        {R"~(frames 1000001)~", R"~({"ok":false,"error":"frame count must be from 0 to 1000000"})~"},
        {R"~(frames 5 2)~", R"~({"ok":false,"error":"DT must be from 0 to 1"})~"},
        {R"~(frames 5 -0.1)~", R"~({"ok":false,"error":"DT must be from 0 to 1"})~"},
        {R"~(frames 5 NaN)~", R"~({"ok":false,"error":"DT must be a number"})~"},
        {R"~(frames 5 "0.1")~", R"~({"ok":false,"error":"DT must be a number"})~"},
        {R"~(frames 1 0.1 9)~", R"~({"ok":false,"error":"unexpected '9' at the end of the command"})~"},
        {R"~(axis Horizontal 0.5)~", R"~({"ok":true,"value":null})~"},
        {R"~(axis Horizontal 0)~", R"~({"ok":true,"value":null})~"},
        {R"~(axis)~", R"~({"ok":false,"error":"missing axis name"})~"},
        {R"~(axis Horizontal)~", R"~({"ok":false,"error":"axis value must be a number"})~"},
        {R"~(axis Horizontal fast)~", R"~({"ok":false,"error":"axis value must be a number"})~"},
        {R"~(axis H 1e999)~", R"~({"ok":false,"error":"axis value must be a number"})~"},
        {R"~(pointer down)~", R"~({"ok":true,"value":null})~"},
        {R"~(pointer up)~", R"~({"ok":true,"value":null})~"},
        {R"~(pointer)~", R"~({"ok":false,"error":"missing down or up"})~"},
        {R"~(pointer sideways)~", R"~({"ok":false,"error":"pointer takes down or up"})~"},
        {R"~(pointer down up)~", R"~({"ok":false,"error":"unexpected 'up' at the end of the command"})~"},
        {R"~(key space)~", R"~({"ok":true,"value":null})~"},
        {R"~(key)~", R"~({"ok":false,"error":"missing key name"})~"},
        {R"~(key a b)~", R"~({"ok":false,"error":"unexpected 'b' at the end of the command"})~"},
        {R"~(press b_ships)~", R"~({"ok":true,"value":null})~"},
        {R"~(press b_shipsBack)~", R"~({"ok":true,"value":null})~"},
        {R"~(press)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(press nobody)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(press t_gold)~", R"~({"ok":false,"error":"'t_gold' has no Button"})~"},
        {R"~(press b_ships b_start)~", R"~({"ok":false,"error":"unexpected 'b_start' at the end of the command"})~"},
        {R"~(press "")~", R"~({"ok":false,"error":"no object named ''"})~"},
        {R"~(text InputField Old Salt)~", R"~({"ok":true,"value":"Old Salt"})~"},
        {R"~(text InputField  two  spaces )~", R"~({"ok":true,"value":" two  spaces "})~"},
        {R"~(text)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(text nobody x)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(text t_gold x)~", R"~({"ok":false,"error":"'t_gold' has no InputField"})~"},
        {R"~(get InputField.InputField.text)~", R"~({"ok":true,"value":" two  spaces "})~"},
        {R"~(get t_gold.name)~", R"~({"ok":true,"value":"t_gold"})~"},
        {R"~(get t_gold.tag)~", R"~({"ok":true,"value":"Untagged"})~"},
        {R"~(get t_gold.layer)~", R"~({"ok":true,"value":0})~"},
        {R"~(get t_gold.active)~", R"~({"ok":true,"value":true})~"},
        {R"~(get GoldBar.position)~", R"~({"ok":true,"value":[-40.0,-60.0,0.0]})~"},
        {R"~(get GoldBar.localPosition)~", R"~({"ok":true,"value":[-40.0,-60.0,0.0]})~"},
        {R"~(get GoldBar.rotation)~", R"~({"ok":true,"value":[0.0,0.0,0.0]})~"},
        {R"~(get GoldBar.scale)~", R"~({"ok":true,"value":[1.0,1.0,1.0]})~"},
        {R"~(get t_gold.Label.text)~", R"~({"ok":true,"value":"0"})~"},
        {R"~(get GameManager.GameManager.nope)~", R"~({"ok":false,"error":"'GameManager' has no field 'nope'"})~"},
        {R"~(get GameManager.Nope.x)~", R"~({"ok":false,"error":"'GameManager' has no component 'Nope'"})~"},
        {R"~(get nobody.Label.text)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(get t_gold)~", R"~({"ok":false,"error":"a path is OBJECT.Component.field or OBJECT.property"})~"},
        {R"~(get t_gold.a.b.c)~", R"~({"ok":false,"error":"a path is OBJECT.Component.field or OBJECT.property"})~"},
        {R"~(get t_gold.Label.text extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(get)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(get t_gold..text)~", R"~({"ok":false,"error":"empty path part"})~"},
        {R"~(get .Label.text)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(get "unterminated)~", R"~({"ok":false,"error":"unterminated string"})~"},
        {R"~(get "Mr. X)~", R"~({"ok":false,"error":"unterminated string"})~"},
        {R"~(get "t_gold".name)~", R"~({"ok":true,"value":"t_gold"})~"},
        {R"~(get t_gold.colour)~", R"~({"ok":false,"error":"unknown object property 'colour'"})~"},
        {R"~(get t_gold"x".y)~", R"~({"ok":false,"error":"no object named 't_gold\"x\"'"})~"},
        {R"~(set t_gold.name 5)~", R"~({"ok":false,"error":"name must be a string"})~"},
        {R"~(set t_gold.tag 5)~", R"~({"ok":false,"error":"tag must be a string"})~"},
        {R"~(set t_gold.tag "Gold")~", R"~({"ok":true,"value":"Gold"})~"},
        {R"~(get t_gold.tag)~", R"~({"ok":true,"value":"Gold"})~"},
        {R"~(set t_gold.layer 32)~", R"~({"ok":false,"error":"layer must be a whole number from 0 to 31"})~"},
        {R"~(set t_gold.layer -1)~", R"~({"ok":false,"error":"layer must be a whole number from 0 to 31"})~"},
        {R"~(set t_gold.layer 1.5)~", R"~({"ok":false,"error":"layer must be a whole number from 0 to 31"})~"},
        {R"~(set t_gold.layer 3)~", R"~({"ok":true,"value":3})~"},
        {R"~(set t_gold.active 1)~", R"~({"ok":false,"error":"active must be true or false"})~"},
        {R"~(set t_gold.active false)~", R"~({"ok":true,"value":false})~"},
        {R"~(exists t_gold)~", R"~({"ok":true,"value":false})~"},
        {R"~(set t_gold.active true)~", R"~({"ok":true,"value":true})~"},
        {R"~(set GoldBar.position [1, 2])~", R"~({"ok":false,"error":"expected [x, y, z]"})~"},
        {R"~(set GoldBar.position [1, 2, "x"])~", R"~({"ok":false,"error":"expected [x, y, z]"})~"},
        {R"~(set GoldBar.position [1e10, 0, 0])~", R"~({"ok":false,"error":"coordinate out of range"})~"},
        {R"~(set GoldBar.position [1, 2, 3])~", R"~({"ok":true,"value":[1.0,2.0,3.0]})~"},
        {R"~(set GoldBar.scale [1, 1, 1])~", R"~({"ok":true,"value":[1.0,1.0,1.0]})~"},
        {R"~(set GoldBar.rotation [0, 90, 0])~", R"~({"ok":true,"value":[0.0,90.0,0.0]})~"},
        {R"~(set GoldBar.localPosition [0, 0, 0])~", R"~({"ok":true,"value":[0.0,0.0,0.0]})~"},
        {R"~(set t_gold.Label.text)~", R"~({"ok":false,"error":"missing value"})~"},
        {R"~(set t_gold.Label.text not json)~", R"~({"ok":false,"error":"value is not JSON"})~"},
        {R"~(set t_gold.Label.text 5)~", R"~({"ok":false,"error":"text: expected a string"})~"},
        {R"~(set t_gold.Label.text "77")~", R"~({"ok":true,"value":"77"})~"},
        {R"~(set t_gold.Label.text [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]])~", R"~({"ok":false,"error":"value nested deeper than 64 levels"})~"},
        {R"~(set t_gold.Label.fontSize 1e999)~", R"~({"ok":false,"error":"value is not JSON"})~"},
        {R"~(set t_gold.Label.fontSize "big")~", R"~({"ok":false,"error":"fontSize: expected a number"})~"},
        {R"~(set t_gold.Label.color [1, 0, 0])~", R"~({"ok":true,"value":[1.0,0.0,0.0,1.0]})~"},
        {R"~(set t_gold.position.x 1)~", R"~({"ok":false,"error":"'t_gold' has no component 'position'"})~"},
        {R"~(call GameManager.GameManager.GetExp 40)~", R"~({"ok":true,"value":null})~"},
        {R"~(call GameManager.GameManager.GetExp)~", R"~({"ok":false,"error":"GetExp needs an argument"})~"},
        {R"~(call GameManager.GameManager.GetExp "40")~", R"~({"ok":false,"error":"GameManager.GetExp: expected a number argument"})~"},
        {R"~(call GameManager.GameManager.GetExp 1.5)~", R"~({"ok":true,"value":null})~"},
        {R"~(call GameManager.GameManager.GetExp 99999999999)~", R"~({"ok":true,"value":null})~"},
        {R"~(call GameManager.GameManager.Nope)~", R"~({"ok":false,"error":"'GameManager' has no callable operation 'Nope'"})~"},
        {R"~(call GameManager.Nope.GetExp)~", R"~({"ok":false,"error":"'GameManager' has no component 'Nope'"})~"},
        {R"~(call nobody.GameManager.GetExp)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(call GameManager.GameManager)~", R"~({"ok":false,"error":"call takes OBJECT.Component.operation"})~"},
        {R"~(call GameManager.GameManager.GetExp hi)~", R"~({"ok":false,"error":"value is not JSON"})~"},
        {R"~(call)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(spawn)~", R"~({"ok":false,"error":"missing template name"})~"},
        {R"~(spawn Nope)~", R"~({"ok":false,"error":"no template 'Nope': @CONTENT@/templates/Nope.json: cannot be read"})~"},
        {R"~(spawn ../scenes/Menu)~", R"~({"ok":false,"error":"no template '../scenes/Menu': '../scenes/Menu' is not a template name"})~"},
        {R"~(destroy)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(destroy nobody)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(destroy t_gold extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(exists)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(exists nobody)~", R"~({"ok":true,"value":false})~"},
        {R"~(exists "Main Camera")~", R"~({"ok":true,"value":true})~"},
        {R"~(exists Main Camera)~", R"~({"ok":false,"error":"unexpected 'Camera' at the end of the command"})~"},
        {R"~(count)~", R"~({"ok":false,"error":"missing tag"})~"},
        {R"~(count Nobody)~", R"~({"ok":true,"value":0})~"},
        {R"~(count Enemy Tool)~", R"~({"ok":false,"error":"unexpected 'Tool' at the end of the command"})~"},
        {R"~(list Nobody)~", R"~({"ok":true,"value":[]})~"},
        {R"~(list "Nobody")~", R"~({"ok":true,"value":[]})~"},
        {R"~(list Nobody extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(children)~", R"~({"ok":false,"error":"missing object name"})~"},
        {R"~(children nobody)~", R"~({"ok":false,"error":"no object named 'nobody'"})~"},
        {R"~(children GoldBar)~", R"~({"ok":true,"value":["GoldIcon","t_gold"]})~"},
        {R"~(children GoldBar extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(with)~", R"~({"ok":false,"error":"missing component type"})~"},
        {R"~(with Nope)~", R"~({"ok":false,"error":"unknown component type 'Nope'"})~"},
        {R"~(with Camera)~", R"~({"ok":true,"value":["Main Camera"]})~"},
        {R"~(with Camera extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(kv)~", R"~({"ok":false,"error":"missing get, gets, set or sets"})~"},
        {R"~(kv get)~", R"~({"ok":false,"error":"missing key"})~"},
        {R"~(kv frob Gold)~", R"~({"ok":false,"error":"kv takes get, gets, set or sets"})~"},
        {R"~(kv set Gold 120)~", R"~({"ok":true,"value":120})~"},
        {R"~(kv get Gold)~", R"~({"ok":true,"value":120})~"},
        {R"~(kv gets Gold)~", R"~({"ok":true,"value":""})~"},
        {R"~(kv set Gold 2147483648)~", R"~({"ok":false,"error":"value must be from -2147483648 to 2147483647"})~"},
        {R"~(kv set Gold abc)~", R"~({"ok":false,"error":"value must be a whole number"})~"},
        {R"~(kv set Gold 1.5)~", R"~({"ok":false,"error":"value must be a whole number"})~"},
        {R"~(kv set Gold)~", R"~({"ok":false,"error":"value must be a whole number"})~"},
        {R"~(kv set Gold 5 6)~", R"~({"ok":false,"error":"value must be a whole number"})~"},
        {R"~(kv get Gold extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(kv sets Motto  two  spaces )~", R"~({"ok":true,"value":" two  spaces "})~"},
        {R"~(kv gets Motto)~", R"~({"ok":true,"value":" two  spaces "})~"},
        {R"~(kv sets "Odd key" yes)~", R"~({"ok":true,"value":"yes"})~"},
        {R"~(kv gets "Odd key")~", R"~({"ok":true,"value":"yes"})~"},
        {R"~(kv get Missing)~", R"~({"ok":true,"value":0})~"},
        {R"~(kv gets Missing)~", R"~({"ok":true,"value":""})~"},
        {R"~(events extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(log extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(quit extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(fly away)~", R"~({"ok":false,"error":"unknown command 'fly'; try help"})~"},
        {R"~(SCENE)~", R"~({"ok":false,"error":"unknown command 'SCENE'; try help"})~"},
        {R"~(")~", R"~({"ok":false,"error":"unterminated string"})~"},
        {R"~("unterminated)~", R"~({"ok":false,"error":"unterminated string"})~"},
        {R"~("\u0041" x)~", R"~({"ok":false,"error":"unknown command '\"\\u0041\"'; try help"})~"},
        {R"~("")~", R"~({"ok":false,"error":"unknown command '\"\"'; try help"})~"},
        {R"~(load)~", R"~({"ok":false,"error":"missing scene name"})~"},
        {R"~(load Nowhere)~", R"~({"ok":false,"error":"no scene named 'Nowhere'"})~"},
        {R"~(load ../scenes/Menu)~", R"~({"ok":false,"error":"no scene named '../scenes/Menu'"})~"},
        {R"~(load Menu extra)~", R"~({"ok":false,"error":"unexpected 'extra' at the end of the command"})~"},
        {R"~(load Menu)~", R"~({"ok":true,"value":"Menu"})~"},
        {R"~(scene)~", R"~({"ok":true,"value":"Menu"})~"},
        {R"~(load Reward)~", R"~({"ok":true,"value":"Reward"})~"},
        {R"~(scene)~", R"~({"ok":true,"value":"Reward"})~"},
        {R"~(destroy t_gold)~", R"~({"ok":true,"value":null})~"},
        {R"~(events)~", R"~({"ok":true,"value":[]})~"},
        {R"~(quit)~", R"~({"ok":true,"value":null})~"},
};

std::string expanded(std::string_view answer) {
    std::string s(answer);
    const std::string mark = "@CONTENT@";
    if (const size_t at = s.find(mark); at != std::string::npos) s.replace(at, mark.size(), BROADSIDE_CONTENT);
    return s;
}

TEST(ConsoleAnswers, EveryCommandAnswersWordForWordAsBefore) {
    auto session = test_support::headlessGame(1);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->world().loadSceneNow("firstScene"));
    app::Console console(session->world());
    console.eventsSince = [&] { return session->analyticsEventsSince(); };
    for (const Exchange& e : kExchanges) {
        SCOPED_TRACE(std::string(e.line));
        EXPECT_EQ(console.execute(e.line), expanded(e.answer));
    }
    EXPECT_TRUE(console.quitRequested());
}

// The start-up scene asks for the hangar in its first frame; a `load` issued there loses to it and
// must say so rather than answer ok with the hangar's name. Once in the hangar, `load` works.
TEST(ConsoleAnswers, LoadInTheStartUpSceneNamesTheSceneThatWon) {
    auto session = test_support::headlessGame(1);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->world().loadSceneNow("firstScene"));
    app::Console console(session->world());
    EXPECT_EQ(console.execute("load 1"),
              R"({"ok":false,"error":"scene '1' was not loaded: 'Menu', asked for by the game in the same frame, is current"})");
    EXPECT_EQ(console.execute("scene"), R"({"ok":true,"value":"Menu"})");
    EXPECT_EQ(console.execute("load 1"), R"({"ok":true,"value":"1"})");
    EXPECT_EQ(console.execute("scene"), R"({"ok":true,"value":"1"})");
}

} // namespace
