/*
 * Turns exceptions into error boxes and passes error messages through the shared text rules as
 * UTF-8.
 */
#include "ui/errors.h"

#include "common/texts.h"
#include "ui/boxes.h"

namespace kenmei {

QString ErrorText(const QString& message) {
    return QString::fromStdString(texts::ErrorText(message.toStdString()));
}

void ShowErrorBoxFor(const std::exception_ptr& error) {
    try {
        // Rethrowing gives the handlers the exception's type; `error` must not be null.
        std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        ShowErrorBox(QString::fromUtf8(caught.what()));
    } catch (...) {
        ShowErrorBox(QString());
    }
}

}  // namespace kenmei
