/*
 * Checks that a protected value reads back under its own context alone, that its key file is
 * private to its owner, and that a misuse raises ComponentError.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/shell/ProtectedStore.h"

namespace ps = platform::shell;

TEST(ProtectedStore, RoundTripsWithAFreshNonceAndAnOwnerOnlyKey) {
  std::string a = ps::Protect("s3cr3t-é", "password");
  std::string b = ps::Protect("s3cr3t-é", "password");
  EXPECT_TRUE(ps::IsProtected(a));
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find("s3cr3t"), std::string::npos);
  EXPECT_EQ(ps::Unprotect(a, "password"), "s3cr3t-é");
  // Empty text must survive the round trip too, and leaving out the context equals passing an
  // empty one.
  EXPECT_EQ(ps::Unprotect(ps::Protect(""), ""), "");
  struct stat st {};
  ASSERT_EQ(::stat(ps::ProtectedKeyFile().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ProtectedStore, RefusesAnotherContextATamperedValueAndAnOpenKeyFile) {
  std::string p = ps::Protect("pw", "password");
  EXPECT_THROW(ps::Unprotect(p, "connection"), platform::ComponentError);
  std::string tampered = p;
  // Picks a letter that differs from the present one, so the value changes even if it held 'A'.
  tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
  EXPECT_THROW(ps::Unprotect(tampered, "password"), platform::ComponentError);
  EXPECT_THROW(ps::Unprotect("kvprot1:!!", "password"), platform::ComponentError);

  ::chmod(ps::ProtectedKeyFile().c_str(), 0644);
  try {
    ps::Unprotect(p, "password");
    FAIL() << "a key file others can read was used";
  } catch (const platform::ComponentError& e) {
    EXPECT_NE(e.Description.find("other users"), std::string::npos);
    // The message must not give away the protected text.
    EXPECT_EQ(e.Description.find("pw"), std::string::npos);
  }
}
