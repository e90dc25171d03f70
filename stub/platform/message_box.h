// The one way the stub shows a message: a text composed from one of its
// templates, in a message box that no window owns.
#pragma once

#include "stub/platform/win32.h"

// Fills a MessageTextSize buffer from `format` and its arguments as
// FormatText does (text/text.h; a text that does not fit is cut) and shows it
// under `caption` with `style` (MB_ buttons and icon). Returns the button
// the user chose (IDOK, IDCANCEL, IDYES, IDNO), or 0 when the box could not
// be shown.
int ShowMessage(const char* caption, UINT style, const char* format, const char* first = 0,
                const char* second = 0, const char* third = 0, const char* fourth = 0);
