#pragma once
// Array elements and slices as scripts read them: a[k], a.key, a[lo:hi].

#include "ziz/script/vm/error.hpp"
#include "ziz/script/vm/host.hpp"

namespace ziz::script {

VmResult<ArrayStore*> wrap_array_store(ScriptHost& host);
// The key a value stands for in the array of that id.
VmResult<ArrayKey> to_array_key(ScriptHost& host, std::uint32_t id, const ScriptValue& key);
VmResult<ScriptValue> get_array_element(ScriptHost& host, const ScriptValue& container, const ScriptValue& key);
// A new array of the same kind holding the elements from low to high, both included.
VmResult<std::uint32_t> array_slice(ScriptHost& host, std::uint32_t id, const ScriptValue& low,
                                    const ScriptValue& high);
// Stores (or adds) the element; a stored array gains a reference, the value
// it replaces loses one.
VmResult<void> set_array_element(ScriptHost& host, const ScriptValue& container, const ScriptValue& key,
                                 ScriptValue value);

}  // namespace ziz::script
