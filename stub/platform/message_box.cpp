// Composed message boxes.
#include "platform/message_box.h"

#include "text/message_text.h"
#include "text/text.h"

int ShowMessage(const char* caption, UINT style, const char* format, const char* first,
                const char* second, const char* third, const char* fourth) {
    char text[MessageTextSize];
    FormatText(text, MessageTextSize, format, first, second, third, fourth);
    return MessageBoxA(0, text, caption, style);
}
