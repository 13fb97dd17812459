#include <gtest/gtest.h>

#include <QFile>

#include "StoredAuditRows.h"
#include "UserFixture.h"
#include "db/PasswordHash.h"

using namespace tubalyx;

namespace {
class UserAccountsTest : public UserFixture {
 protected:
  QStringList names() { return accounts.userNames(); }
  const QString defaultPassword = ResultsDatabase::defaultAdminPassword();
};
}  // namespace

// A new file never holds the well-known default password readable, not even before the first login.
TEST_F(UserAccountsTest, ANewDatabaseHoldsTheDefaultPasswordOnlyAsAHash) {
  EXPECT_TRUE(IsPasswordHash(row(0).password));
  QFile file(folder.paths().resultsDatabase());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_FALSE(file.readAll().contains(defaultPassword.toUtf8()));
  EXPECT_TRUE(accounts.login("TEVO", defaultPassword).accepted);
}

TEST_F(UserAccountsTest, AClearPasswordIsCheckedOnceAndRewrittenAsASaltedHashAtThatLogin) {
  ASSERT_TRUE(ChangeUserPassword(db(), row(0).id, defaultPassword));  // as an older file holds it
  EXPECT_FALSE(accounts.login("TEVO", defaultPassword.toUpper()).accepted);
  EXPECT_EQ(row(0).password, defaultPassword);  // a refused login changes nothing

  const LoginOutcome outcome = accounts.login(" TEVO ", " " + defaultPassword + " ");
  ASSERT_TRUE(outcome.accepted);
  EXPECT_EQ(outcome.user.name, "TEVO");
  EXPECT_TRUE(outcome.user.isAdmin);
  const QString stored = row(0).password;
  EXPECT_TRUE(IsPasswordHash(stored));
  EXPECT_FALSE(stored.contains(defaultPassword));

  // The hash now decides; the same password made into a second hash gets another salt.
  EXPECT_TRUE(accounts.login("TEVO", defaultPassword).accepted);
  EXPECT_FALSE(accounts.login("TEVO", defaultPassword + "x").accepted);
  EXPECT_EQ(row(0).password, stored);
  EXPECT_NE(HashPassword(defaultPassword), stored);
  // A clear password that merely looks like a hash is still a clear password.
  EXPECT_FALSE(IsPasswordHash("$argon2id$v=19$m=65536,t=2,p=1$notahash"));
}

TEST_F(UserAccountsTest, BlanksAreRemovedFromNewNamesAndPasswordsAndDuplicatesAreFoundAfterwards) {
  EXPECT_EQ(accounts.create("Li Ming", " ab cd ", false), "");
  EXPECT_EQ(names(), QStringList({"TEVO", "LiMing"}));
  for (const char* same : {"LiMing", " Li  Ming", "Li\u3000Ming"}) {
    SCOPED_TRACE(same);
    EXPECT_EQ(accounts.create(same, "other", true), "与已有用户同名，不能建立！");
  }
  EXPECT_EQ(names().size(), 2);
  EXPECT_FALSE(accounts.login("LiMing", "ab cd").accepted);
  EXPECT_FALSE(row(1).isAdmin);
  EXPECT_TRUE(accounts.login("LiMing", "abcd").accepted);
}

TEST_F(UserAccountsTest, HostileNamesAndPasswordsAreStoredExactlyOrRefusedWithAMessage) {
  const struct {
    QString name, password, refusal;
  } cases[] = {
      {"O'Brien\"%_", "x'OR'1'='1';DROP\"TABLE--%", ""},
      {QString(50, QChar(u'检')), QString(200, 'p'), ""},
      {QString(51, 'n'), "pw", "用户名不能超过50个字符！"},
      {"bad\u0019name", "pw", "用户名不能含有控制字符！"},
      {"zero\u200Bwidth", "pw", "用户名不能含有控制字符！"},
      {"smile\U0001F600", "pw", "用户名含有不能保存的字符！"},
      {"good", "line\nbreak", "密码不能含有控制字符！"},
      {"   ", "pw", "用户名不能为空！"},
      {"good", " \u3000 ", "密码不能为空！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const qsizetype before = names().size();
    ASSERT_EQ(accounts.create(c.name, c.password, false), c.refusal);
    if (!c.refusal.isEmpty()) {
      EXPECT_EQ(names().size(), before);
      continue;
    }
    EXPECT_EQ(names().last(), c.name);
    EXPECT_TRUE(accounts.login(c.name, c.password).accepted);
  }
}

TEST_F(UserAccountsTest, TheLastAdministratorCanNeitherBeDeletedNorLoseTheRight) {
  const qint64 tevo = row(0).id;
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  EXPECT_EQ(accounts.remove(tevo), "不能删除最后一个管理员用户！");
  EXPECT_EQ(accounts.changeRight(tevo, false), "不能取消最后一个管理员用户的权限！");
  EXPECT_EQ(names(), QStringList({"TEVO", "nurse"}));
  EXPECT_TRUE(row(0).isAdmin);

  // A second administrator makes the first one removable; then the second is the last.
  const QString nursePassword = row(1).password;
  ASSERT_EQ(accounts.changeRight(row(1).id, true), "");
  EXPECT_EQ(row(1).password, nursePassword);  // the right's own action leaves the password alone
  EXPECT_EQ(accounts.remove(tevo), "");
  EXPECT_EQ(accounts.remove(row(0).id), "不能删除最后一个管理员用户！");
  EXPECT_EQ(names(), QStringList({"nurse"}));
  EXPECT_TRUE(logTexts().contains("删除用户：TEVO"));
  EXPECT_TRUE(accounts.login("nurse", "pw").accepted);
}

TEST_F(UserAccountsTest, FiveWrongPasswordsInARowMakeTheNextTryWaitAFewSecondsButNeverLockOut) {
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(accounts.login("TEVO", "guess").refusal, "密码错误！");
  EXPECT_TRUE(logged.isEmpty());
  EXPECT_EQ(accounts.login("TEVO", "guess").refusal, "密码错误！");
  EXPECT_EQ(logTexts(), QStringList({"用户TEVO连续5次密码错误，登录等待5秒！"}));

  // Even the right password is not looked at during the wait.
  EXPECT_EQ(accounts.login("TEVO", defaultPassword).refusal, "连续多次密码错误，请等待5秒后再试！");
  clock.advanceMs(4500);
  EXPECT_EQ(accounts.login("TEVO", defaultPassword).refusal, "连续多次密码错误，请等待1秒后再试！");
  clock.advanceMs(500);
  EXPECT_EQ(accounts.login("TEVO", "guess").refusal, "密码错误！");  // the sixth: another wait
  EXPECT_EQ(logTexts().last(), "用户TEVO连续6次密码错误，登录等待5秒！");
  clock.advanceMs(5000);
  EXPECT_TRUE(accounts.login("TEVO", defaultPassword).accepted);

  // A success starts the count again.
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(accounts.login("TEVO", "guess").refusal, "密码错误！");
  EXPECT_EQ(logged.size(), 2);
}

TEST_F(UserAccountsTest, AUserChangesTheirOwnPasswordOnlyWithTheOldOneTyped) {
  ASSERT_EQ(accounts.create("nurse", "old", false), "");
  ASSERT_TRUE(accounts.login("nurse", "old").accepted);
  EXPECT_EQ(accounts.changeOwnPassword("old", "new pw", "new pw2"), "确认密码错误！");
  EXPECT_EQ(accounts.changeOwnPassword("wrong", "new pw", "new pw"), "旧密码错误！");
  EXPECT_EQ(accounts.changeOwnPassword(" old ", " new pw ", "new pw"), "");
  EXPECT_EQ(accounts.changeOwnPassword("old", "third", "third"), "旧密码错误！");  // the new one is the old one now
  EXPECT_FALSE(accounts.login("nurse", "newpw").accepted);  // inner blanks of a changed password stay
  EXPECT_TRUE(accounts.login("nurse", "new pw").accepted);

  // Deleted meanwhile: nobody else's password changes.
  const QString tevoBefore = row(0).password;
  ASSERT_EQ(accounts.remove(row(1).id), "");
  EXPECT_EQ(accounts.changeOwnPassword("new pw", "x", "x"), "当前登录用户已被删除，密码未修改！");
  EXPECT_EQ(row(0).password, tevoBefore);
}

// "修改" sets the password only: a normal user stays normal and an administrator stays one,
// and the new password (typed with blanks) is the one that logs in.
TEST_F(UserAccountsTest, ModifyChangesOnlyThePasswordAndTheRightHasItsOwnAction) {
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  const qint64 nurse = row(1).id;
  EXPECT_EQ(accounts.modifyPassword(nurse, " new pw "), "");
  EXPECT_FALSE(row(1).isAdmin);
  EXPECT_TRUE(row(0).isAdmin);
  EXPECT_TRUE(accounts.login("nurse", "newpw").accepted);
  EXPECT_FALSE(accounts.login("nurse", "pw").accepted);
  EXPECT_EQ(accounts.modifyPassword(nurse, " \u3000 "), "密码不能为空！");
  EXPECT_TRUE(accounts.login("nurse", "newpw").accepted);

  const QString password = row(1).password;
  ASSERT_EQ(accounts.changeRight(nurse, true), "");
  EXPECT_TRUE(row(1).isAdmin);
  EXPECT_EQ(row(1).password, password);
  EXPECT_TRUE(logTexts().contains("修改用户密码：nurse"));
  EXPECT_TRUE(logTexts().contains("修改用户权限：nurse（有__可开新用户）"));
}

// The count is the user's and is kept in the database: quitting and starting again gives no
// fresh tries, and one user's guesses do not slow down another.
TEST_F(UserAccountsTest, TheWrongPasswordCountOutlivesARestartAndBelongsToItsUser) {
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  for (int i = 1; i <= 5; ++i) ASSERT_EQ(accounts.login("TEVO", "guess").refusal, "密码错误！");
  EXPECT_TRUE(accounts.login("nurse", "pw").accepted);

  clock.advanceMs(60'000);  // the program was quit and started again meanwhile
  UserAccounts restarted(db(), clock, [this](const QString& op, const QString& text) { logged.push_back({op, text}); });
  EXPECT_EQ(restarted.login("TEVO", "guess").refusal, "密码错误！");
  EXPECT_EQ(logTexts().last(), "用户TEVO连续6次密码错误，登录等待5秒！");
  EXPECT_EQ(restarted.login("TEVO", defaultPassword).refusal, "连续多次密码错误，请等待5秒后再试！");
  EXPECT_TRUE(restarted.login("nurse", "pw").accepted);

  // A clock set back does not stretch the wait.
  clock.advanceMs(-3'600'000);
  EXPECT_EQ(restarted.login("TEVO", defaultPassword).refusal, "连续多次密码错误，请等待5秒后再试！");
  clock.advanceMs(3'600'000 + 5'000);
  EXPECT_TRUE(restarted.login("TEVO", defaultPassword).accepted);
  EXPECT_EQ(row(0).failedLogins, 0);
}

// Names are compared in their compatibility form without letter case: a name that only looks
// different from an existing one is refused.
TEST_F(UserAccountsTest, ANameThatLooksLikeAnExistingOneIsRefused) {
  ASSERT_EQ(accounts.create("Ⅸ组", "pw", false), "");
  const struct {
    QString name;
    QString lookAlikeOf;  // empty: a name of its own
  } cases[] = {
      {"ＴＥＶＯ", "TEVO"}, {"tevo", "TEVO"}, {"ｔｅｖｏ", "TEVO"}, {"ＴＥvo", "TEVO"},
      {"IX组", "Ⅸ组"},     {"TEV0", ""},     {"TEVO2", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const QString refusal = accounts.create(c.name, "pw", false);
    if (c.lookAlikeOf.isEmpty()) {
      EXPECT_EQ(refusal, "");
      continue;
    }
    EXPECT_EQ(refusal, "与已有用户“" + c.lookAlikeOf + "”仅有全角半角或大小写之分，容易混淆，不能建立！");
    EXPECT_FALSE(names().contains(c.name));
  }
}

// Look-alike names stored by an older release stay separate accounts: the full-width name with
// the other's password gets in nowhere, and its wrong tries do not slow the other down.
TEST_F(UserAccountsTest, ALookAlikeNameNeverReachesTheOtherUsersAccount) {
  AddUser(db(), "ＴＥＶＯ", HashPassword("own"), false);
  for (int i = 1; i <= 5; ++i) EXPECT_FALSE(accounts.login("ＴＥＶＯ", defaultPassword).accepted);
  EXPECT_EQ(row(0).failedLogins, 0);
  const LoginOutcome tevo = accounts.login("TEVO", defaultPassword);
  ASSERT_TRUE(tevo.accepted);
  EXPECT_EQ(tevo.user.id, row(0).id);
  clock.advanceMs(5'000);
  const LoginOutcome other = accounts.login("ＴＥＶＯ", "own");
  ASSERT_TRUE(other.accepted);
  EXPECT_EQ(other.user.name, "ＴＥＶＯ");
  EXPECT_FALSE(other.user.isAdmin);
}

// Each change of the user list leaves its rows under the user who made it; a password change says
// whose password changed, never the password or its hash.
TEST_F(UserAccountsTest, EveryChangeOfTheUserListIsRecordedWithoutAnyPassword) {
  ASSERT_TRUE(accounts.login("TEVO", defaultPassword).accepted);
  struct Step {
    const char* name;
    std::function<QString()> action;
    QStringList rows;
  };
  const qint64 nurseId = [&] {
    EXPECT_EQ(accounts.create("nurse", "secret1", false), "");
    return accounts.users().last().id;
  }();
  const Step steps[] = {
      {"right given", [&] { return accounts.changeRight(nurseId, true); },
       {"修改权限 | UserList | nurse | Rights | 无 | 有__可开新用户 | "}},
      {"right unchanged: no row", [&] { return accounts.changeRight(nurseId, true); }, {}},
      {"password set by the administrator", [&] { return accounts.modifyPassword(nurseId, "secret2"); },
       {"修改密码 | UserList | nurse | PassWord |  | 已修改 | "}},
      {"deleted", [&] { return accounts.remove(nurseId); },
       {"删除用户 | UserList | nurse | Rights | 有__可开新用户 |  | ", "删除用户 | UserList | nurse | UserName | nurse |  | "}},
      {"own password", [&] { return accounts.changeOwnPassword(defaultPassword, "secret3", "secret3"); },
       {"修改密码 | UserList | TEVO | PassWord |  | 已修改 | "}},
  };
  EXPECT_EQ(StoredAuditRows(db()), QStringList({"新增用户 | UserList | nurse | Rights |  | 无 | ",
                                                "新增用户 | UserList | nurse | UserName |  | nurse | "}));
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    const int before = StoredAuditRows(db()).size();
    EXPECT_EQ(step.action(), "");
    EXPECT_EQ(StoredAuditRows(db()).mid(before), step.rows);
  }
  for (const AuditRecord& r : QueryAudit(db(), {})) {
    EXPECT_EQ(r.entry.user, "TEVO");
    EXPECT_EQ(r.entry.at, clock.now().toUTC());
  }
  const QString everything = StoredAuditRows(db()).join("\n");
  for (const QString secret : {"secret1", "secret2", "secret3", "$argon2"}) EXPECT_FALSE(everything.contains(secret));
}

TEST_F(UserAccountsTest, AChangeWhoseAuditRowCannotBeWrittenLeavesTheUserListAsItWas) {
  ASSERT_TRUE(accounts.login("TEVO", defaultPassword).accepted);
  ASSERT_EQ(accounts.create("nurse", "pw", false), "");
  const QList<UserRow> before = LoadUsers(db());
  BreakAuditTrail(db());
  const qint64 nurse = before.last().id;
  for (const QString& refusal : {accounts.create("doctor", "pw", false), accounts.changeRight(nurse, true),
                                 accounts.modifyPassword(nurse, "other"), accounts.remove(nurse)})
    EXPECT_TRUE(refusal.startsWith("用户数据读写失败：")) << refusal.toStdString();
  const QList<UserRow> after = LoadUsers(db());
  ASSERT_EQ(after.size(), before.size());
  for (int i = 0; i < after.size(); ++i) {
    EXPECT_EQ(after[i].name, before[i].name);
    EXPECT_EQ(after[i].password, before[i].password);
    EXPECT_EQ(after[i].isAdmin, before[i].isAdmin);
  }
}
