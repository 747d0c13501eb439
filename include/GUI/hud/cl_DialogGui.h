#pragma once
#include "GUI/hud/cl_HudPanel.h"
#include "GUI/hud/ITextFormatListener.h"

// The dialogue choice panel above the bottom edge.
class cl_DialogGui : public cl_HudPanel, public ITextFormatListener {
public:
    void TextFormatChanged() override {}
};
