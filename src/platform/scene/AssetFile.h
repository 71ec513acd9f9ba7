#pragma once
// Reading JSON files from the assets folder: the path must stay inside it,
// the file must exist and be at most kMaxAssetFileBytes, and the JSON must parse.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/FieldCodec.h"

namespace quorvel {

inline constexpr std::uintmax_t kMaxAssetFileBytes = 64ull * 1024 * 1024;
inline constexpr std::size_t kMaxJsonDepth = 512;  // arrays and objects inside each other

// "scenes/Level.json" → an absolute path inside the assets folder; empty with
// `error` set ("<relative>: <reason>") when it leaves the folder or does not exist.
std::string locateAssetFile(std::string_view relative, std::string& error);

// Reads and parses a file (any path; callers locate it first). `label` names the
// file in the error. Safe to call from a worker thread.
std::optional<Json> readJsonFile(const std::string& path, std::string_view label, std::string& error);

// Parses text already in memory (the fuzz target and tests use it).
std::optional<Json> parseJsonText(std::string_view text, std::string_view label, std::string& error);

// A file of the assets folder: locate, then read.
std::optional<Json> readAssetJson(std::string_view relative, std::string& error);

// The same for big documents read once (scene files): the nodes lie in an arena of their
// own, in parse order, and go all at once with the last pointer to the document. The
// document is const: a value copied out of it is an ordinary heap value.
std::shared_ptr<const Json> parseJsonDocument(std::string_view text, std::string_view label, std::string& error);
std::shared_ptr<const Json> readJsonDocument(const std::string& path, std::string_view label, std::string& error);
std::shared_ptr<const Json> readAssetDocument(std::string_view relative, std::string& error);

}  // namespace quorvel
