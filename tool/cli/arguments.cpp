// Command-line scanning.
#include "tool/cli/arguments.h"

#include "tool/hostos/wildcards.h"

namespace veltrane {
namespace {

// The positionals with their wildcards expanded where no shell did
// (veltrane.exe in cmd.exe); option values such as -e's patterns stay.
Result<std::vector<Argument>> ExpandPositionals(std::vector<Argument> scanned) {
    std::vector<Argument> out;
    for (Argument& a : scanned) {
        if (a.isOption) {
            out.push_back(std::move(a));
            continue;
        }
        auto files = ExpandOperands({a.value});
        if (!files)
            return Fail(files.error);
        for (std::string& file : *files) out.push_back({false, {}, std::move(file)});
    }
    return Result<std::vector<Argument>>::Ok(std::move(out));
}

}  // namespace

Result<std::vector<Argument>> ScanArguments(const std::vector<std::string>& args,
                                            const std::vector<OptionSpec>& specs) {
    using R = Result<std::vector<Argument>>;
    std::vector<Argument> out;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            out.push_back({false, {}, arg});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] != '-') {
            // Short options, bundled or not: "-qv", "-ofile", "-qo file".
            for (size_t k = 1; k < arg.size(); ++k) {
                const OptionSpec* spec = nullptr;
                for (const OptionSpec& s : specs)
                    if (s.shortName != 0 && arg[k] == s.shortName)
                        spec = &s;
                if (!spec)
                    return R::Fail(std::string("unknown option -") + arg[k] +
                                   (arg.size() > 2 ? " (in " + arg +
                                                         "; a file whose name begins with '-' "
                                                         "goes after -- or as ./" + arg + ")"
                                                   : std::string()));
                if (!spec->takesValue) {
                    out.push_back({true, spec->longName, {}});
                    continue;
                }
                std::string value = arg.substr(k + 1);
                if (value.empty()) {
                    if (i + 1 >= args.size())
                        return R::Fail(std::string("option --") + spec->longName +
                                       " needs a value");
                    value = args[++i];
                }
                out.push_back({true, spec->longName, value});
                break;
            }
            continue;
        }
        const OptionSpec* spec = nullptr;
        std::string name = arg.substr(2);
        std::string value;
        bool hasValue = false;
        size_t equals = name.find('=');
        if (equals != std::string::npos) {
            value = name.substr(equals + 1);
            name.resize(equals);
            hasValue = true;
        }
        for (const OptionSpec& s : specs)
            if (name == s.longName)
                spec = &s;
        if (!spec)
            return R::Fail("unknown option --" + name);
        if (spec->takesValue && !hasValue) {
            if (i + 1 >= args.size())
                return R::Fail(std::string("option --") + spec->longName + " needs a value");
            value = args[++i];
        } else if (!spec->takesValue && hasValue) {
            return R::Fail(std::string("option --") + spec->longName + " takes no value");
        }
        out.push_back({true, spec->longName, value});
    }
    return ExpandPositionals(std::move(out));
}

}  // namespace veltrane
