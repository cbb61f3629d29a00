import tseslint from "typescript-eslint";
import { reasonlessDropsConfig } from "../web/lint/reasonless-drops.js";

export default reasonlessDropsConfig(tseslint.parser);
