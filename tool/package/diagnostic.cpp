// Names of a diagnostic's parts.
#include "tool/package/diagnostic.h"

namespace veltrane {

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Fatal:
            return "fatal";
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
    }
    return "";
}

const char* SubjectName(Subject subject) {
    switch (subject) {
        case Subject::Request:
            return "request";
        case Subject::InstallerName:
            return "installerName";
        case Subject::DisplayName:
            return "displayName";
        case Subject::Input:
            return "input";
    }
    return "";
}

std::string Diagnostic::Param(std::string_view name) const {
    for (const auto& [key, value] : params)
        if (key == name)
            return value;
    return {};
}

}  // namespace veltrane
