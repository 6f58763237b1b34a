/*
 * Claims the port briefly, samples the pager's line at rest and turns a low level into advice on
 * the polarity setting.
 */
#include "image_tool/gpio_polarity_hint.h"

#include "platform/gpio_port_lines.h"

std::string gpioPolarityHint(PortLines& lines, const std::string& variable) {
    const auto* gpio = dynamic_cast<const GpioPortLines*>(&lines);
    if (!gpio) return "";
    std::string ignored;
    // The level is read only under a claim; when that fails, no hint is given.
    if (!lines.claim(&ignored)) return "";
    const bool inHigh = (lines.readStatus() & kStatusPagerLine) != 0;
    lines.release(&ignored);
    if (inHigh) return "";
    const bool activeLow = gpio->cable().activeLow;
    return "; the IN line reads low at rest, where the pager's line rests high: the cable " +
           std::string(activeLow ? "may not invert the levels; drop ,active-low from "
                                 : "may invert the levels; add ,active-low to ") +
           variable;
}
