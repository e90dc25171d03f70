// A finding about an authoring request or an installer, as a value: what
// the CLI, veltrane.exe and the Studio say in their own languages. The code
// names the finding; the subject says what it is about (an input, an entry,
// a field of the request); the parameters carry what the words name (a
// file name, a number), all as text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane {

enum class Severity {
    // Nothing can be made or read of it: no --force helps.
    Fatal,
    // It would surely fail on Windows: refused, unless the author insists.
    Error,
    // It may go wrong, or the author may know better.
    Warning,
};

const char* SeverityName(Severity severity);  // "fatal", "error", "warning"

// What a diagnostic is about.
enum class Subject {
    Request,        // the request or installer as a whole
    InstallerName,  // the installer's file name
    DisplayName,
    Input,  // one input (authoring) or entry (reading), by `index`
};

const char* SubjectName(Subject subject);  // "request", "installerName", ...

struct Diagnostic {
    std::string code;
    Severity severity = Severity::Error;
    Subject subject = Subject::Request;
    // The input's or entry's index for Subject::Input, else -1.
    int index = -1;
    std::vector<std::pair<std::string, std::string>> params;

    // The parameter `name`, or "" when it has none.
    std::string Param(std::string_view name) const;
};

}  // namespace veltrane
