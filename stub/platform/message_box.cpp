// Composed message boxes.
#include "stub/platform/message_box.h"

#include "core/text/message_text.h"
#include "core/text/text.h"

int ShowMessage(const char* caption, UINT style, const char* format, const char* first,
                const char* second, const char* third, const char* fourth) {
    char text[MessageTextSize];
    FormatText(text, MessageTextSize, format, first, second, third, fourth);
    return MessageBoxA(0, text, caption, style);
}
