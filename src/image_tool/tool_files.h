#pragma once
// The files of the commands, where "-" stands for standard input or standard output.

#include <cstdint>
#include <span>
#include <string>

#include "codeplug/codeplug_image.h"
#include "image_tool/tool_commands.h"

/// The name of a file for messages: "standard input" or "standard output" for "-".
std::string inputName(const std::string& path);
std::string outputName(const std::string& path);

/// An image file of 256 bytes, or standard input for "-".
bool loadToolImage(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err);
/// A text form, or standard input for "-".
bool loadToolText(ToolContext& ctx, const std::string& path, std::string* text, std::string* err);
/// Replaces the file as a whole (image_file.h), or writes standard output for "-".
bool writeToolFile(ToolContext& ctx, const std::string& path, std::span<const std::uint8_t> bytes, bool force,
                   std::string* err);
