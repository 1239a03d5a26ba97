// All of the UI layer in one include: canvas and rect transforms, texts and images, buttons,
// sliders and scroll views, pointer hit-tests.
#pragma once
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_hit.h"
#include "engine/ui/unit_float.h"
