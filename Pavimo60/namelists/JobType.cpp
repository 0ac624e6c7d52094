/*
 * Describes the job type list to the shared list code through a record schema and a collection
 * profile. Members are made by the profile's newMember, both when an answer is loaded and when a
 * saved request is read back. JobTypes adds only a typed Add and a typed lookup, which cast what
 * the generic code returns.
 */
#include "Pavimo60/namelists/JobType.h"

#include "Pavimo60/enums/LibraryStartup.h"
#include "Pavimo60/session/PavimoErrors.h"

namespace Pavimo60 {

using namespace schema;

const RecordSchema JobType::kSchema{
    .className = "JobType",
    .objectType = voObjectTypeJobType,
    .listType = voListJobTypes,
    .hierarchical = true,
    .nameSetter = Setter::None,
    .read = hierarchy::kRead,
    .add = {hierarchy::kAdd},
    .mod = {{}, BoolText::Digit, msg::kXMLModifyNotAllowed},
    .ret = {hierarchy::kRet, BoolText::Word},
    .rules = hierarchy::kRules,
};

std::shared_ptr<JobType> JobType::Create() { return std::make_shared<JobType>(); }

JobType::JobType() : ActiveListObject(kSchema) {}

const CollectionProfile JobTypes::kProfile{
    .className = "JobType",
    .queryRequest = "JobTypeQueryRq",
    .tableName = "JobType",
    .listType = voListJobTypes,
    .objectType = voObjectTypeJobType,
    .record = &JobType::kSchema,
    .newMember = [] { return std::shared_ptr<ListObject>(JobType::Create()); },
};

std::shared_ptr<JobTypes> JobTypes::Create() {
  // Startup comes before the constructor, because the base constructor already looks up the
  // catalogue row and creates the Errors object.
  EnsureLibraryStarted();
  return std::make_shared<JobTypes>();
}

JobTypes::JobTypes() : ListCollection(kProfile) {}

std::shared_ptr<JobType> JobTypes::Add(const std::string& Name, bool IsActive,
                                     const std::string& ParentFullName) {
  return std::static_pointer_cast<JobType>(hierarchy::Add(*this, Name, IsActive, ParentFullName));
}

std::shared_ptr<JobType> JobTypes::JobTypeAt(const platform::Variant& key) const {
  return std::static_pointer_cast<JobType>(Member(key));
}

}  // namespace Pavimo60
