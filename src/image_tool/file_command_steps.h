#pragma once
// What the commands on image files share: an image loaded with its failure said, and the
// validity test of an image made from a text, each broken condition placed at its setting.

#include <functional>
#include <string>

#include "codeplug/codeplug_image.h"
#include "image_tool/command_args.h"

/// loadToolImage, with its failure said on the error stream (exit code 2).
bool loadImageOrSay(ToolContext& ctx, const std::string& path, CodeplugImage* image, std::string* err);

/// The validity test of an image made from a text: each broken condition with the place of the
/// setting that holds its bits (`place` gives it, or "" for none). False when the image fails
/// and --allow-invalid was not given, with the failure said and put in `why` (when not null).
bool passesAsImported(ToolContext& ctx, const CommandArgs& args, const std::string& output,
                      const CodeplugImage& image,
                      const std::function<std::string(const std::string& name)>& place,
                      std::string* why = nullptr);
