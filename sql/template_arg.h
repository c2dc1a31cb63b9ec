// A template argument, read once per statement: the parsed template is kept as the
// argument's auxiliary data, so a constant template in a query over many rows is read
// only once.
#pragma once

#include <optional>

#include "sql/sql_api.h"
#include "tallow11/tallow11.hpp"

namespace tallow::sql {

class TemplateArg {
public:
    // The template of argument `index`, from SQLite's cache when it holds it.
    TemplateArg(sqlite3_context *ctx, sqlite3_value **argv, int index);

    const Template &operator*() const noexcept { return *template_; }
    const Template *operator->() const noexcept { return template_; }

private:
    std::optional<Template> local_;  // used when SQLite could not keep the cached copy
    const Template *template_ = nullptr;
};

}  // namespace tallow::sql
