#pragma once
// A converted version-2.0 section written into a fresh project's JSON: the keys the section fills
// replace the fresh project's, every other key keeps its value.
#include <string>

namespace tarvelo {

struct TvdSection;

// freshProject: the project JSON of a fresh project. Returns compact JSON text. Throws what the
// JSON library throws on a text that is not a JSON object.
std::string tvdSectionToProjectJson(const std::string &freshProject, const TvdSection &section);

} // namespace tarvelo
