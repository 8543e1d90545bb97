// The Service Login dialog's rules, without the widgets: user name and password for the quote
// service, the copies the quote request uses, and what "Ok" and "Cancel" do.
#pragma once

#include <QString>

namespace holdfolio {

inline constexpr const char* kMsgIncompleteInformation = "Incomplete Information!";
inline constexpr const char* kMsgPasswordNotRemembered =
    "No password store answered on this desktop: the password is kept until Holdfolio closes "
    "and will not be remembered.";

struct ServiceCredentials {
    QString user;
    QString password;
    friend bool operator==(const ServiceCredentials&, const ServiceCredentials&) = default;
};

class ServiceLogin {
public:
    static constexpr int kMaxLength = 25; // each field

    // The dialog opens with these in its fields; they come back on Cancel.
    void open(const ServiceCredentials& current) { remembered_ = current; }

    struct OkOutcome {
        QString warning;   // shown when not empty
        bool save = false; // run the settings save
    };
    // Both fields filled: save. Either empty: warn, save nothing. The fields become the
    // request's credentials either way.
    OkOutcome ok(const ServiceCredentials& fields);
    // The values to put back into the fields.
    const ServiceCredentials& cancel() const { return remembered_; }

    // What the quote request sends.
    const ServiceCredentials& requestCredentials() const { return request_; }
    void setRequestCredentials(const ServiceCredentials& c) { request_ = c; }

private:
    ServiceCredentials remembered_;
    ServiceCredentials request_;
};

} // namespace holdfolio
