#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/db/Soci.h"
#include "host/db/SqlSession.h"
#include "host/db/TestServer.h"
#include "host/os/TempDir.h"
#include "runtime/Error.h"

namespace zanvoro::host::db {
namespace {

TEST(SqlSession, ScriptsSplitOnTheirOwnLinesAndSkipBlankPieces) {
  EXPECT_EQ(
      SplitScript(
          "CREATE TABLE a(x)\r\nSPLIT\r\n\r\n  \r\n split \nINSERT INTO a VALUES(1)\n"),
      (std::vector<std::string>{"CREATE TABLE a(x)", "INSERT INTO a VALUES(1)"}));
  EXPECT_EQ(SplitScript("SELECT 'SPLIT'"), (std::vector<std::string>{"SELECT 'SPLIT'"}));
  EXPECT_TRUE(SplitScript("\n\nSPLIT\n").empty());
}

TEST(SqlSession, ServerAddressesBecomeTheClientsKeywords) {
  EXPECT_EQ(BackendOf("postgresql://db/help"), SqlBackend::Postgresql);
  EXPECT_EQ(BackendOf("/home/ann/My Data/HelpdeskOLAP.db"), SqlBackend::Sqlite);
  EXPECT_EQ(ServerKeywords("postgresql://ann:s'x@db.example:5433/help?sslmode=require"),
            "user='ann' password='s\\'x' host='db.example' port='5433' dbname='help' "
            "sslmode='require'");
  EXPECT_EQ(ServerKeywords("postgres://db"), "host='db'");
}

// The same behaviour from a database file and from a database server.
void ExpectRollbackAndNamedFailures(const std::string& location) {
  auto session = OpenSession(location);
  RunScript(*session, "CREATE TABLE t(x INTEGER)\nSPLIT\nINSERT INTO t VALUES(1)");
  {
    Transaction kept(*session);
    Execute(*session, "INSERT INTO t VALUES(2)");
    kept.Commit();
  }
  {
    Transaction dropped(*session);
    Execute(*session, "INSERT INTO t VALUES(3)");
  }
  int count = 0;
  soci::statement select(*session);
  select.exchange(soci::into(count));
  select.alloc();
  select.prepare("SELECT COUNT(*) FROM t");
  select.define_and_bind();
  select.execute(true);
  EXPECT_EQ(count, 2);
  try {
    Execute(*session, "INSERT INTO missing VALUES(1)");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), err::kCallFailed);
    EXPECT_NE(error.Description().find("missing"), std::string::npos)
        << error.Description();
  }
}

TEST(SqlSession, ATransactionNotCommittedIsRolledBackAndFailuresNameTheCause) {
  host::testsupport::TempDir dir;
  ExpectRollbackAndNamedFailures((dir.Path() / "new folder" / "t.db").string());
  host::testsupport::TestServerDatabase server;
  if (!server.Available()) GTEST_SKIP() << "no PostgreSQL server for the tests";
  ExpectRollbackAndNamedFailures(server.Location());
}

TEST(SqlSession, AnUnreachableServerIsAClearError) {
  try {
    OpenSession("postgresql://nobody@/none?host=/nonexistent-socket-dir&connect_timeout=2");
    FAIL() << "no error";
  } catch (const Error& error) {
    EXPECT_EQ(error.Number(), err::kCallFailed);
    EXPECT_NE(error.Description().find("postgresql://nobody@/none"), std::string::npos)
        << error.Description();
  }
}

}  // namespace
}  // namespace zanvoro::host::db
