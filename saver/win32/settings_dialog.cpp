// The saver's settings dialog.
#include "saver/win32/settings_dialog.h"

#include "saver/win32/resource_ids.h"
#include "saver/win32/texts.h"
#include "saver/win32/user_settings.h"

namespace veltrane {
namespace {

struct DialogState {
    const DataFolder* data;
    const SlideShowSettings* settings;
};

INT_PTR CALLBACK SettingsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    const Texts& texts = CurrentTexts();
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            const DialogState* state = reinterpret_cast<const DialogState*>(lParam);
            SetWindowTextW(dialog, texts.settingsCaption);
            SetDlgItemTextW(dialog, IDC_SECONDS_LABEL, texts.secondsLabel);
            SetDlgItemTextW(dialog, IDC_ORDER_LABEL, texts.orderLabel);
            SetDlgItemTextW(dialog, IDOK, texts.ok);
            SetDlgItemTextW(dialog, IDCANCEL, texts.cancel);
            SetDlgItemTextW(dialog, IDC_NOTE, state->data->folder.empty() ? texts.noFolder : L"");
            SetDlgItemInt(dialog, IDC_SECONDS, static_cast<UINT>(state->settings->seconds), FALSE);
            SendDlgItemMessageW(dialog, IDC_SECONDS, EM_LIMITTEXT, 4, 0);
            HWND order = GetDlgItem(dialog, IDC_ORDER);
            SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts.orderPacked));
            SendMessageW(order, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts.orderShuffled));
            SendMessageW(order, CB_SETCURSEL,
                         state->settings->order == SlideOrder::Shuffled ? 1 : 0, 0);
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                const DialogState* state =
                    reinterpret_cast<const DialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
                BOOL read = FALSE;
                UINT seconds = GetDlgItemInt(dialog, IDC_SECONDS, &read, FALSE);
                if (!read || seconds < static_cast<UINT>(SlideSecondsMin) ||
                    seconds > static_cast<UINT>(SlideSecondsMax)) {
                    wchar_t range[96];
                    wsprintfW(range, texts.secondsRange, SlideSecondsMin, SlideSecondsMax);
                    MessageBoxW(dialog, range, texts.settingsCaption, MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dialog, IDC_SECONDS));
                    return TRUE;
                }
                LRESULT choice = SendDlgItemMessageW(dialog, IDC_ORDER, CB_GETCURSEL, 0, 0);
                if (!StoreUserSettings(state->data->saverBase, static_cast<int>(seconds),
                                       choice == 1 ? SlideOrder::Shuffled : SlideOrder::Packed)) {
                    // The dialog stays open: the user may try again or cancel.
                    MessageBoxW(dialog, texts.notStored, texts.settingsCaption,
                                MB_OK | MB_ICONERROR);
                    return TRUE;
                }
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

int RunSettingsDialog(HINSTANCE instance, HWND owner, const DataFolder& data,
                      const SlideShowSettings& settings) {
    DialogState state = {&data, &settings};
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_SETTINGS), owner, SettingsProc,
                    reinterpret_cast<LPARAM>(&state));
    return 0;
}

}  // namespace veltrane
