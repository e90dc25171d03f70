// Identifiers of the saver's resources (saver.rc) and of its dialog's controls.
#pragma once

#define IDD_SETTINGS 100
#define IDC_SECONDS_LABEL 101
#define IDC_SECONDS 102
#define IDC_ORDER_LABEL 103
#define IDC_ORDER 104
#define IDC_NOTE 105
#define IDC_FIT_LABEL 106
#define IDC_FIT 107
#define IDC_TRANSITION_LABEL 108
#define IDC_TRANSITION 109
#define IDC_MOTION_LABEL 110
#define IDC_MOTION 111
