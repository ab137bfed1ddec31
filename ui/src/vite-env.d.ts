/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_KOVANTA_SERVER_URL?: string;
  readonly VITE_KOVANTA_DEV_TOKEN?: string;
}
