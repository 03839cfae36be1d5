/*
 * Maps typed keys onto the store's int and string calls; a read hands over the key's own default,
 * so CoinBalance reads as 15 while nothing is stored.
 */
#include "save/PrefKeys.h"

#include "platform/PreferenceStore.h"

namespace save {

std::int32_t Read(const platform::PreferenceStore& store, IntKey key) { return store.GetInt(key.name, key.defaultValue); }
std::string Read(const platform::PreferenceStore& store, StringKey key) { return store.GetString(key.name, key.defaultValue); }
void Write(platform::PreferenceStore& store, IntKey key, std::int32_t value) { store.SetInt(key.name, value); }
void Write(platform::PreferenceStore& store, StringKey key, std::string_view value) { store.SetString(key.name, value); }

}  // namespace save
