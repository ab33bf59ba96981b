# Writes the AppStream metainfo from broadside.metainfo.xml.in. Included by packaging/CMakeLists.txt
# at configure time, and run on its own by packaging/check_install.sh to check a published record:
#   cmake -DBROADSIDE_SOURCE_DIR=SRC -DBROADSIDE_APP_ID=ID -DBROADSIDE_HOMEPAGE=URL \
#         -DBROADSIDE_METAINFO=OUT -P packaging/metainfo.cmake
# The homepage and the screenshots (published in its screenshots/ folder, from docs/screenshots) are
# only written when BROADSIDE_HOMEPAGE names a real site: an address that does not exist yet would
# be shown by software centres, so an unpublished build ships neither.

# Screenshots in the order software centres show them, each with its caption; the first is the default.
set(BROADSIDE_SCREENSHOT_LIST
  "1|A battle on ice"
  "Menu|The hangar, where gold buys hulls, captains and upgrades"
  "2|A battle in summer"
  "3|A battle in a storm, the danger zone closing"
  "0|The guided first match"
  "Reward|The result screen after a match"
  "firstScene|The first start")

foreach(required BROADSIDE_SOURCE_DIR BROADSIDE_APP_ID BROADSIDE_METAINFO)
  if("${${required}}" STREQUAL "")
    message(FATAL_ERROR "metainfo.cmake: ${required} is not set")
  endif()
endforeach()

set(homepage "${BROADSIDE_HOMEPAGE}")
string(REGEX REPLACE "/+$" "" homepage "${homepage}")
set(BROADSIDE_HOMEPAGE_ELEMENT "")
set(BROADSIDE_SCREENSHOTS_ELEMENT "")
if(NOT homepage STREQUAL "")
  # The address goes into XML and into the package's control file as it is: a plain http(s) URL, no
  # spaces, quotes or markup characters; the reserved ".invalid" names never resolve.
  if(NOT homepage MATCHES "^https?://[A-Za-z0-9.-]+(:[0-9]+)?(/[A-Za-z0-9._~/%+-]*)?$")
    message(FATAL_ERROR "BROADSIDE_HOMEPAGE '${BROADSIDE_HOMEPAGE}' is not a plain http(s) address "
                        "(letters, digits and . _ ~ / % + - only)")
  endif()
  if(homepage MATCHES "^https?://([^/:]*\\.)?invalid([:/]|$)")
    message(FATAL_ERROR "BROADSIDE_HOMEPAGE '${BROADSIDE_HOMEPAGE}' is a reserved name that never resolves")
  endif()
  set(BROADSIDE_HOMEPAGE_ELEMENT "  <url type=\"homepage\">${homepage}</url>\n")
  set(shots "")
  set(screenshot_type " type=\"default\"")
  foreach(entry IN LISTS BROADSIDE_SCREENSHOT_LIST)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 shot)
    list(GET parts 1 caption)
    if(NOT EXISTS "${BROADSIDE_SOURCE_DIR}/docs/screenshots/${shot}.png")
      message(FATAL_ERROR "the metainfo names docs/screenshots/${shot}.png, which does not exist")
    endif()
    string(APPEND shots
      "    <screenshot${screenshot_type}>\n"
      "      <caption>${caption}</caption>\n"
      "      <image type=\"source\" width=\"1280\" height=\"720\">${homepage}/screenshots/${shot}.png</image>\n"
      "    </screenshot>\n")
    set(screenshot_type "")
  endforeach()
  set(BROADSIDE_SCREENSHOTS_ELEMENT "  <screenshots>\n${shots}  </screenshots>\n")
endif()
configure_file("${BROADSIDE_SOURCE_DIR}/packaging/broadside.metainfo.xml.in" "${BROADSIDE_METAINFO}" @ONLY)
