// Placeholder until the document store lands.
#include "store/DocumentStore.h"

namespace scan {

struct DocumentStore::Impl {};

DocumentStore::DocumentStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DocumentStore::~DocumentStore() = default;
bool DocumentStore::Select(const std::string&, const std::vector<SqlValue>&) { return false; }
std::string DocumentStore::FieldText(const std::string&) const { return {}; }
long long DocumentStore::FieldInteger(const std::string&) const { return 0; }
void DocumentStore::CloseSelection() {}
void DocumentStore::Execute(const std::string&, const std::vector<SqlValue>&) {}

std::unique_ptr<DocumentStore> OpenDocumentStore(const std::string&) {
  return std::unique_ptr<DocumentStore>(new DocumentStore(std::make_unique<DocumentStore::Impl>()));
}

void CloseDocumentStore(std::unique_ptr<DocumentStore>& store) { store.reset(); }

}  // namespace scan
