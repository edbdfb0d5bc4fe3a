#!/usr/bin/env python3
"""Writes the OpenAPI document (YAML) as JSON, once, at build time: yaml_to_json.py IN OUT."""

import json
import sys

import yaml


def main() -> None:
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        document = yaml.safe_load(f)
    # A value YAML reads as a date or time has no JSON form: it must be quoted in the document.
    text = json.dumps(document, ensure_ascii=False, separators=(",", ":"))
    with open(target, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
