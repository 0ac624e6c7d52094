#pragma once
// One target database of the engine and the configuration's databases: the
// kind, where it is, how to log in, and the connection string built from it.
#include <cstdint>
#include <memory>
#include <string>

#include "Corvalt/CvCollection.h"
#include "Corvalt/CvField.h"

namespace pugi {
class xml_node;
}

namespace Corvalt {

class cvXMLBldr;

enum cvDbType : std::int32_t { cvDBTypeAccess = 1, cvDBTypeMySQL = 2, cvDBTypeSQLServer = 3, cvDBTypeOracle = 4 };

class CvDatabase : public virtual platform::Object {
 public:
  static std::shared_ptr<CvDatabase> Create();

  CV_FIELD(std::string, Name, {})
  CV_FIELD(std::string, DBName, {})
  CV_FIELD(std::string, DBServer, {})
  CV_FIELD(std::string, DBFormat, {})
  CV_FIELD(std::string, DBUser, {})
  CV_FIELD(std::string, DBPassword, {})
  CV_FIELD(std::string, DBPort, {})
  CV_FIELD(bool, IsNew, false)
  CV_FIELD(std::string, OverrideConnectionString, {})
  CV_FIELD(bool, Overwrite, false)
 public:
  std::int32_t DBTypeNumber() const { return typeNumber_; }
  // 1 to 4; any other value raises "Invalid database type" and changes nothing.
  void SetDBTypeNumber(std::int32_t v);
  const std::string& DBType() const { return type_; }

  // The override when one is set, else the string of the kind, every value
  // quoted where it holds a character that could end it or add attributes.
  // Raises "Invalid DBType" without a kind, "Invalid port" for a port that is
  // not digits.
  std::string ConnectionString() const;
  // The same with every password masked.
  std::string ConnectionStringForDisplay() const;
  // The sync database's column and table naming (Oracle's short names,
  // reserved table names), the writer's own rule.
  std::string FixFieldName(const std::string& sName, std::int16_t& Max) const;
  std::string FixTableName(const std::string& Table) const;
  // The first installed MySQL ODBC driver (unixODBC), "" when none.
  std::string GetMySQLODBCDriver() const;

 private:
  CvDatabase() = default;
  std::string Build(bool display) const;
  std::int32_t typeNumber_ = 0;
  std::string type_;
};

class CvDatabases : public CvCollection<CvDatabase, &CvDatabase::Name, &CvDatabase::SetName> {
 public:
  static std::shared_ptr<CvDatabases> Create() { return std::shared_ptr<CvDatabases>(new CvDatabases()); }
  // Passwords and override strings are written in the protected form.
  std::string ToXML(cvXMLBldr& oB) const;
  // Protected values are opened (a value that does not open raises an error
  // naming the database); clear ones are taken as they stand.
  void FromDOM(pugi::xml_node parent);

 private:
  CvDatabases() = default;
};

}  // namespace Corvalt
