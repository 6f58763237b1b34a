/*
 * Gives the version text defined by the build, or "unknown".
 */
#include "image_tool/tool_version.h"

#ifndef RV417K_VERSION
#define RV417K_VERSION "unknown"
#endif

std::string_view toolVersion() {
    return RV417K_VERSION;
}
