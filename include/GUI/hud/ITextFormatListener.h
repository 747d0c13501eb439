#pragma once

// Hears the HUD's text format change (its font size), to lay out its own texts again.
class ITextFormatListener {
public:
    virtual void TextFormatChanged() = 0;

protected:
    ~ITextFormatListener() = default;
};
