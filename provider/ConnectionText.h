// provider/ConnectionText.h: the connection text of a database file.
//
// "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=C:\data\settings.accdb;" is a list of
// key=value pairs separated by ";". Keys compare without regard to ASCII case; blanks around
// keys and unquoted values are dropped; a value in double or single quotes is taken as it
// stands (the quote doubled inside). Only the two keys Provider and Data Source exist, each
// at most once, so a path can never add or change an option: an unquoted path with ";" in it
// leaves a piece without "=" or an unknown key, and is refused.
#pragma once

#include <string>
#include <string_view>

namespace krv::provider {

struct ConnectionSettings {
  std::string provider;
  std::string data_source;
};

/// Parses a connection text. Raises kProviderNotFound for a provider other than
/// host::kProviderName (or none), kProvider for a malformed text, an unknown or repeated key,
/// or a missing or empty Data Source.
ConnectionSettings ParseConnectionText(std::string_view text);

}  // namespace krv::provider
