#pragma once
// A plain field of an engine record: a getter named as the member and a
// setter SetName(value), with no checks.
#define CV_FIELD(Type, Name, Default)              \
 public:                                           \
  const Type& Name() const { return Name##_; }     \
  void Set##Name(Type v) { Name##_ = std::move(v); } \
                                                   \
 private:                                          \
  Type Name##_ = Default;
