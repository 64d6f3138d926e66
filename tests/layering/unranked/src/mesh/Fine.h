#pragma once
// A folder with a layer, which passes.
