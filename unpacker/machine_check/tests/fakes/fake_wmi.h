// An in-memory WMI: COM set-up results and, per namespace, class and property, either a failing
// query or the instances' readings. It keeps the state a test asserts on: whether COM is set up
// and which queries were made.
#pragma once

#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/wmi.h"

namespace machine_check_fakes {

class FakeWmi final : public platform::Wmi {
 public:
  using QueryKey = std::tuple<std::u16string, std::u16string, std::u16string>;  // namespace, class, property

  struct Answer {
    platform::HResult result = platform::kSOk;
    std::vector<platform::WmiInstanceProperty> instances;
  };

  // One instance with a text value.
  static Answer Text(std::u16string text) { return Answer{platform::kSOk, {{platform::kSOk, true, std::move(text)}}}; }

  platform::HResult InitializeComApartment() override {
    if (apartmentResult == platform::kSOk || apartmentResult == platform::kSFalse) ++comInitialisations;
    return apartmentResult;
  }
  platform::HResult InitializeComSecurity() override { return securityResult; }
  void UninitializeCom() override {
    if (comInitialisations > 0) --comInitialisations;
  }

  platform::HResult QueryInstanceProperty(const std::u16string& wmiNamespace, const std::u16string& className,
                                          const std::u16string& propertyName,
                                          std::vector<platform::WmiInstanceProperty>& instances) override {
    queries.push_back(className + u"." + propertyName);
    instances.clear();
    const auto answer = answers.find(QueryKey{wmiNamespace, className, propertyName});
    if (answer == answers.end()) return platform::kWbemEInvalidClass;
    if (answer->second.result == platform::kSOk) instances = answer->second.instances;
    return answer->second.result;
  }

  platform::HResult apartmentResult = platform::kSOk;
  platform::HResult securityResult = platform::kSOk;
  std::map<QueryKey, Answer> answers;

  int comInitialisations = 0;           // apartments entered and not yet left
  std::vector<std::u16string> queries;  // "Class.Property" of every query, in order
};

}  // namespace machine_check_fakes
