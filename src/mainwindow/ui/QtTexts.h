#pragma once
// The toolkit's own texts (file and folder dialogs, standard buttons) in Japanese.
#include <QTranslator>
#include <memory>

namespace zq {

// Installs the toolkit's Japanese translations into the application; the translator lives as
// long as the returned object. Null when the installation has none.
std::unique_ptr<QTranslator> InstallToolkitJapanese();

} // namespace zq
