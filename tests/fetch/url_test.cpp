// SPDX-License-Identifier: GPL-3.0-or-later
// What of a source URL a message shows: the password of the user-info and
// the values of the secret query parameters hidden, nothing else changed;
// and what the cache keeps of it.
#include "fetch/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ShownUrl, HidesThePasswordAndTheQuerySecretsOnly) {
  struct Case {
    std::string url, shown;
  };
  for (const Case& c : std::vector<Case>{
           // the password of the user-info; the user name stays
           {"https://user:secret@host/a.tle", "https://user:***@host/a.tle"},
           {"HTTP://u:p@ss@host:8080/x@y", "HTTP://u:***@host:8080/x@y"},
           {"http://radio:s3cret@127.0.0.1:8080", "http://radio:***@127.0.0.1:8080"},
           {"http://user@host/a", "http://user@host/a"},
           {"http://user:@host/a", "http://user:@host/a"},
           {"http://host:8080/a", "http://host:8080/a"},
           // an "@" outside the authority is no user-info
           {"http://host/a@b:c", "http://host/a@b:c"},
           {"http://host?q=a:b@c", "http://host?q=a:b@c"},
           // the well-known secret parameters, by name in any case
           {"https://host/gp.php?GROUP=amateur&FORMAT=tle", "https://host/gp.php?GROUP=amateur&FORMAT=tle"},
           {"https://host/x?apikey=k3y", "https://host/x?apikey=***"},
           {"https://host/x?GROUP=a&API_KEY=k&token=t&Key=q", "https://host/x?GROUP=a&API_KEY=***&token=***&Key=***"},
           {"https://host/x?access_token=a&auth_token=b&password=c&passwd=d&secret=e&client_secret=f",
            "https://host/x?access_token=***&auth_token=***&password=***&passwd=***&secret=***&client_secret=***"},
           {"https://u:p@host/x?key=k#key=frag", "https://u:***@host/x?key=***#key=frag"},
           // a name that only holds a secret's name, an empty value, no value
           {"https://host/x?monkey=1&keys=2&token=&key", "https://host/x?monkey=1&keys=2&token=&key"},
           // no scheme, or not a URL: a local file's name as it stands
           {"my:pass@file.tle", "my:pass@file.tle"},
           {"dir/x.tle?key=1", "dir/x.tle?key=1"},
           {"file:///home/a:b@c/x.tle", "file:///home/a:b@c/x.tle"},
           {"", ""},
       }) {
    EXPECT_EQ(fetch::shownUrl(c.url), c.shown) << c.url;
  }
}

// What the cache may keep: no user-info at all, query secrets hidden.
TEST(WithoutSecrets, LeavesOutTheUserInfoAndHidesTheQuerySecrets) {
  struct Case {
    std::string url, kept;
  };
  for (const Case& c : std::vector<Case>{
           {"https://user:secret@host/a.tle?GROUP=x", "https://host/a.tle?GROUP=x"},
           {"http://user@host/a", "http://host/a"},
           {"https://u:p@host/x?GROUP=a&apikey=k3y", "https://host/x?GROUP=a&apikey=***"},
           {"https://host/x?Token=t#frag", "https://host/x?Token=***#frag"},
           {"https://host/gp.php?GROUP=amateur&FORMAT=csv", "https://host/gp.php?GROUP=amateur&FORMAT=csv"},
           {"https://host/x?token=&key", "https://host/x?token=&key"},
           {"dir/x.tle?key=1", "dir/x.tle?key=1"},
       }) {
    EXPECT_EQ(fetch::withoutSecrets(c.url), c.kept) << c.url;
    EXPECT_EQ(fetch::hasSecrets(c.url), c.url != c.kept) << c.url;
    EXPECT_FALSE(fetch::hasSecrets(c.kept)) << c.kept;
  }
}

}  // namespace
