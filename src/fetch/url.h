// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a source URL ("scheme://user:password@host:port/path?query")
// that must not be shown or kept: the user-info and the secrets a query
// may carry. Text without a scheme (a local file's name) has neither.
#pragma once
#include <string>
#include <string_view>

namespace fetch {

bool hasCredentials(std::string_view url);             // "scheme://user[:password]@host..."
std::string withoutCredentials(std::string_view url);  // "scheme://host..."

// The URL as a message or a progress line may show it: the password of the
// user-info and the value of a secret query parameter each become "***",
// the rest as it stands ("https://radio:***@host/a.tle?apikey=***&GROUP=x").
// The user name stays, to tell the source from another. The secret
// parameters, by name in any case: key, apikey, api_key, token,
// access_token, auth_token, password, passwd, secret, client_secret.
std::string shownUrl(std::string_view url);

// What may be kept on disk of a URL: a user-info or a secret query
// parameter with a value makes `hasSecrets`; `withoutSecrets` leaves the
// user-info out and hides the secrets' values as `shownUrl` does
// ("https://host/a.tle?apikey=***&GROUP=x").
bool hasSecrets(std::string_view url);
std::string withoutSecrets(std::string_view url);

}  // namespace fetch
