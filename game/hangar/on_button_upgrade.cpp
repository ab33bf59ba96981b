#include "game/hangar/on_button_upgrade.h"

// OnButtonUpgrade is declared whole in its header; this unit keeps the one-pair-per-class layout.
