<g>
    <path d="M36 24.5 C39 26 42 26.5 46 26.5 L46 34 C46 40.5 41.5 44.5 36 46.5 C30.5 44.5 26 40.5 26 34 L26 26.5 C30 26.5 33 26 36 24.5 Z"
          fill="#17a396" stroke="#0a4f48" stroke-linejoin="round"/>
    <circle cx="32.5" cy="35" r="3.4" fill="none" stroke="#ffffff" stroke-width="2"/>
    <path d="M35.5 35 H42 M39.5 35 V38.5 M42 35 V38" fill="none" stroke="#ffffff" stroke-width="2"/>
  </g>
