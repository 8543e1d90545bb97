/*
 * Implements Ok: the fields always become the request's credentials, and a save runs only when
 * both are filled.
 */
#include "app/settings/ServiceLogin.h"

namespace holdfolio {

ServiceLogin::OkOutcome ServiceLogin::ok(const ServiceCredentials& fields) {
    request_ = fields;
    if (fields.user.isEmpty() || fields.password.isEmpty()) {
        return {QLatin1StringView(kMsgIncompleteInformation), false};
    }
    return {{}, true};
}

} // namespace holdfolio
