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

// Fills a drop-down list whose entries stand for the values 0 ... count - 1
// of a setting, in that order, and selects `selected`.
void FillChoice(HWND dialog, int id, const wchar_t* const* entries, int count, int selected) {
    HWND list = GetDlgItem(dialog, id);
    for (int i = 0; i < count; ++i)
        SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entries[i]));
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : 0), 0);
}

// The value chosen in such a list; 0 when none is.
int Chosen(HWND dialog, int id, int count) {
    LRESULT choice = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return choice >= 0 && choice < count ? static_cast<int>(choice) : 0;
}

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
            const SlideShowSettings& settings = *state->settings;
            const wchar_t* orders[] = {texts.orderPacked, texts.orderShuffled};
            FillChoice(dialog, IDC_ORDER, orders, 2, static_cast<int>(settings.order));
            SetDlgItemTextW(dialog, IDC_FIT_LABEL, texts.fitLabel);
            FillChoice(dialog, IDC_FIT, texts.fits, 3, static_cast<int>(settings.fit));
            SetDlgItemTextW(dialog, IDC_TRANSITION_LABEL, texts.transitionLabel);
            FillChoice(dialog, IDC_TRANSITION, texts.transitions, 4,
                       static_cast<int>(settings.transition));
            SetDlgItemTextW(dialog, IDC_MOTION_LABEL, texts.motionLabel);
            FillChoice(dialog, IDC_MOTION, texts.motions, 2, static_cast<int>(settings.motion));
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
                SlideShowSettings choices = *state->settings;
                choices.seconds = static_cast<int>(seconds);
                choices.order = static_cast<SlideOrder>(Chosen(dialog, IDC_ORDER, 2));
                choices.fit = static_cast<SlideFit>(Chosen(dialog, IDC_FIT, 3));
                choices.transition =
                    static_cast<SlideTransition>(Chosen(dialog, IDC_TRANSITION, 4));
                choices.motion = static_cast<SlideMotion>(Chosen(dialog, IDC_MOTION, 2));
                if (!StoreUserSettings(state->data->saverBase, choices)) {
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
