#pragma once

// Settings of the check for a newer version.
namespace velmar::self_update_keys {

// The address of the update document (HTTP or HTTPS). The check reports that no address is set
// while it is empty.
inline constexpr auto UPDATE_DOCUMENT_URL = "UPDATE_DOCUMENT_URL";
// The Ed25519 public key (PEM) that every downloaded program must be signed with.
inline constexpr auto UPDATE_PUBLIC_KEY = "UPDATE_PUBLIC_KEY";
// The publisher's key; its private half is kept by the release process, never with the sources.
inline constexpr auto UPDATE_PUBLIC_KEY_DEFAULT =
    "-----BEGIN PUBLIC KEY-----\n"
    "MCowBQYDK2VwAyEAO9hwwB3C7s7/EtgwdrLSp/5udZJkDOjqKcfcDL5wpv0=\n"
    "-----END PUBLIC KEY-----\n";

} // namespace velmar::self_update_keys
