#pragma once

namespace velmar::home_page_driver {

// Starts every line of the driver's report; the page's own console lines do not.
inline constexpr auto LINE_PREFIX = "home-page-driver ";

} // namespace velmar::home_page_driver
