#pragma once
// Every command of farmaquion-cli describes itself (name, usage, help,
// options, function) through one of these, one per file of this folder; the
// command table (commands(), cli.cpp) lists them.
#include "cli/command.h"

namespace farq::cli {

Command consultaCommand();
Command estadoCommand();
Command exportaCommand();
Command relatorioCommand();
Command novaEdicaoCommand();
Command incluidosCommand();
Command excluidosCommand();
Command variacaoCommand();
Command precoCommand();
Command permissoesCommand();

} // namespace farq::cli
