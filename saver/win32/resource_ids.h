// Identifiers of the saver's resources (saver.rc) and of its dialog's controls.
#pragma once

#define IDD_SETTINGS 100
#define IDC_SECONDS_LABEL 101
#define IDC_SECONDS 102
#define IDC_ORDER_LABEL 103
#define IDC_ORDER 104
#define IDC_NOTE 105
