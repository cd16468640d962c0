#pragma once
// The UI model in one include: canvases and rectangles, graphics, buttons and sliders, list
// containers, immediate labels, toasts, hit testing and the automation calls.

#include "platform/ui/automation.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/immediate.h"
#include "platform/ui/layout.h"
#include "platform/ui/screen.h"
#include "platform/ui/selectable.h"
#include "platform/ui/toast.h"
#include "platform/ui/tree.h"
#include "platform/ui/types.h"
