// Fixture: includes that point down, and the window module with SDL: no complaint.
#include "kits/ads/ad_kit.h"
#include "engine/core/engine.h"
