// The component base: an owner that destroys what it owns, a name and a tag.
#pragma once

#include <vector>

#include "sysinfo/types.h"

namespace sysinfo {

class TComponent {
 public:
  explicit TComponent(TComponent* owner);
  virtual ~TComponent();
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(static_cast<std::size_t>(index)); }

  const String& Name() const { return name_; }
  void SetName(const String& name) { name_ = name; }
  Integer Tag() const { return tag_; }
  void SetTag(Integer tag) { tag_ = tag; }

 private:
  TComponent* owner_;
  std::vector<TComponent*> components_;
  String name_;
  Integer tag_ = 0;
};

}  // namespace sysinfo
