// The product's name and version and the maker's addresses, shown by the main
// window and the About box.
#pragma once

namespace trimwell {

inline constexpr const char* kProductCaption = "Trimwell 2.01";
inline constexpr const char* WebSiteAddress = "https://www.norvane.example/";
inline constexpr const char* SupportAddress = "support@norvane.example";

}  // namespace trimwell
