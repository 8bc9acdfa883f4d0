// Standard input carries binary command bytes: no line-end or end-of-file translation.
#pragma once

void UseBinaryStandardInput();
