// Reading the tool's JSON in tests: parsed, so that a test checks fields,
// not the spelling of the output.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace testtool {

// The parsed document, or a null value (with a test failure) when `text` is
// not one JSON document.
inline nlohmann::json ParseJson(const std::string& text) {
    nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        ADD_FAILURE() << "not JSON:\n" << text;
        return nullptr;
    }
    return document;
}

// The object of the first installer in a list or test document.
inline nlohmann::json FirstInstaller(const std::string& text) {
    nlohmann::json document = ParseJson(text);
    if (!document.is_object() || !document["installers"].is_array() ||
        document["installers"].empty()) {
        ADD_FAILURE() << "no installer in:\n" << text;
        return nlohmann::json::object();
    }
    return document["installers"][0];
}

}  // namespace testtool
