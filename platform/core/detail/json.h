#pragma once
#include "platform/core/detail/internal.h"
// The JSON library behind DataDocument, DataReader and DataWriter. Only the reader's own sources
// include this; the rest of the engine speaks platform/core/data.h.
#include <nlohmann/json.hpp>

#include <string>
#include <unordered_map>

#include "platform/core/data.h"

namespace rs::detail {

using Json = nlohmann::json;

struct DataDocumentImpl {
    Json root;
    std::string name;
    // Values named by DataReader::label, shown after their index in paths (a document loaded
    // again labels the same values again).
    mutable std::unordered_map<const Json*, std::string> labels;
};

struct DataAccess {
    static const Json& json(const DataReader& r) { return *static_cast<const Json*>(r.node_); }
    static DataReader reader(const DataDocumentImpl& doc, const Json& node) { return {&doc, &node}; }
};

}  // namespace rs::detail
