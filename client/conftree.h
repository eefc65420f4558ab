// TConfTree: one Treeconf tree, reached through the program's TTreeconfDll.
//
// Every call selects the tree's own handle on the binding first, so callers never
// select a "current" tree and two trees on one binding cannot be mixed up. The
// binding is not owned and must outlive the handle object. A default-constructed
// TConfTree (no binding) fails every call the way Treeconf fails for a handle it never
// issued: 0 for integers (GetInt too), null for texts, nothing written.
#pragma once

#include <string>

#include "bindings/treeconfdll.h"

class TConfTree {
 public:
  TConfTree() = default;
  TConfTree(TTreeconfDll& conf, int handle) : conf_(&conf), handle_(handle) {}

  // A new tree on conf (tconf_AddIni); a tree that fails every call when conf is not
  // loaded.
  static TConfTree Add(TTreeconfDll& conf) { return TConfTree(conf, conf.AddIni()); }

  bool Valid() const { return conf_ && handle_ != 0; }
  int Handle() const { return handle_; }
  TTreeconfDll* Binding() const { return conf_; }

  int LoadFromFile(const std::string& path) const {
    return sel() ? conf_->LoadFromFile(path.c_str()) : 0;
  }
  int SaveToFile(const std::string& path) const {
    return sel() ? conf_->SaveToFile(path.c_str()) : 0;
  }
  int Unload() const { return sel() ? conf_->Unload() : 0; }
  int AddSection(const char* S) const { return sel() ? conf_->AddSection(S) : 0; }
  int DeleteSection(const char* S) const { return sel() ? conf_->DeleteSection(S) : 0; }
  int SectionCountSub(const char* S) const { return sel() ? conf_->SectionCountSub(S) : 0; }
  int GetInt(const char* S, const char* I) const { return sel() ? conf_->GetInt(S, I) : 0; }
  // Null when missing; points into the tree (see TTreeconfDll).
  const char* GetStr(const char* S, const char* I) const {
    return sel() ? conf_->GetStr(S, I) : nullptr;
  }
  // GetStr as a copy; empty when missing.
  std::string Text(const char* S, const char* I) const {
    const char* t = GetStr(S, I);
    return t ? t : "";
  }
  int SetInt(const char* S, const char* I, int v) const {
    return sel() ? conf_->SetInt(S, I, v) : 0;
  }
  int SetStr(const char* S, const char* I, const std::string& text) const {
    return sel() ? conf_->SetStr(S, I, text.c_str()) : 0;
  }
  int GetIntSubSection(const char* S, const char* I, int n) const {
    return sel() ? conf_->GetIntSubSection(S, I, n) : 0;
  }
  const char* GetStrSubSection(const char* S, const char* I, int n) const {
    return sel() ? conf_->GetStrSubSection(S, I, n) : nullptr;
  }
  std::string TextSubSection(const char* S, const char* I, int n) const {
    const char* t = GetStrSubSection(S, I, n);
    return t ? t : "";
  }
  int SetIntSubSection(const char* S, const char* I, int v, int n) const {
    return sel() ? conf_->SetIntSubSection(S, I, v, n) : 0;
  }
  int SetStrSubSection(const char* S, const char* I, const std::string& text, int n) const {
    return sel() ? conf_->SetStrSubSection(S, I, text.c_str(), n) : 0;
  }

 private:
  bool sel() const {
    if (!conf_) return false;
    conf_->Handle = handle_;
    return true;
  }
  TTreeconfDll* conf_ = nullptr;
  int handle_ = 0;
};
