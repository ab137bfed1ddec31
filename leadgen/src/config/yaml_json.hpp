#pragma once
// YAML to JSON for sections kept whole. Plain scalars are typed the way YAML 1.1 readers type
// them (null, true/yes/on, integers, decimals); quoted scalars stay text.
#include <yaml-cpp/yaml.h>

#include <nlohmann/json.hpp>

namespace leadgen {

nlohmann::ordered_json yaml_to_json(const YAML::Node& node);

}  // namespace leadgen
